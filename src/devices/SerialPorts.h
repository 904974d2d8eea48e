#pragma once
#include <QString>
#include <QStringList>

// The serial ports the device settings offer. Ports are named by their device paths ("/dev/ttyUSB0");
// names written by older installations ("COM3") stay as they are and are simply shown.
namespace SerialPorts {

inline constexpr char kNone[] = "NONE";
inline constexpr char kByIdFolder[] = "/dev/serial/by-id";

// "NONE", then the ports found, then the stable links of `byIdFolder` (their own paths, not their
// targets). With nothing found at all: "NONE", /dev/ttyS0 to /dev/ttyS9 and /dev/ttyUSB0 to
// /dev/ttyUSB3. Pseudo-terminals are never listed (they can still be typed in).
QStringList PortList(const QStringList& found, const QStringList& byIdLinks);
// The links in `folder` (by-id names of the ports plugged in), as paths, in name order.
QStringList LinksIn(const QString& folder = QString::fromLatin1(kByIdFolder));

// A port named for no device: "NONE" or blank.
bool IsNone(const QString& port);
// The two names lead to the same device: equal texts, or paths that resolve to the same file (a link
// and its target, two links to one port). "NONE" never clashes.
bool SamePort(const QString& a, const QString& b);

} // namespace SerialPorts
