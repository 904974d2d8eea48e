/*
 * Answers whether the machine is online. A probe installed through setProbe wins first, then the
 * system's reachability from QNetworkInformation, and last a scan of the network interfaces. The
 * probe is a single process-wide std::function.
 */
#include "platform/NetworkState.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace NetworkState {
namespace {

std::function<bool()>& probe()
{
    static std::function<bool()> p;
    return p;
}

bool interfaceUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress a = entry.ip();
            // Link-local addresses do not count, so an interface holding only a self-assigned
            // address reports offline.
            if (!a.isLoopback() && !a.isLinkLocal() && !a.isNull())
                return true;
        }
    }
    return false;
}

} // namespace

bool online()
{
    if (probe())
        return probe()();
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            const auto r = info->reachability();
            // Only a definite report is used: Disconnected, Local and Site count as offline.
            // Unknown, or a backend that fails to load, falls through to the interface scan.
            if (r != QNetworkInformation::Reachability::Unknown)
                return r == QNetworkInformation::Reachability::Online;
        }
    }
    return interfaceUp();
}

void setProbe(std::function<bool()> p) { probe() = std::move(p); }

} // namespace NetworkState
