#pragma once
#include <functional>

// Whether this PC is connected to the internet, as the system sees it.
namespace NetworkState {

// The system's reachability when it reports one (NetworkManager); otherwise true when an interface
// other than loopback is up with a routable address.
bool online();

// Tests decide the answer; an empty function restores the system's.
void setProbe(std::function<bool()> probe);

} // namespace NetworkState
