// Facts about the program that several windows show: its title, its version and where users
// report faults.
// The README names the same issue address.
#pragma once

#include <QString>

namespace varnok {

// The application's title: every window's caption starts with it and every message box
// carries it.
inline QString ApplicationTitle() { return QStringLiteral("Varnok"); }

// The program's version, the one `varnok --version`, varnok-cli and the package name: the
// build's project version.
QString ProgramVersion();

// The project's issue page, where users report faults (the help window names it).
inline constexpr char kIssueAddress[] = "https://github.com/varnok/varnok/issues";

}  // namespace varnok
