#pragma once

#include <QStringView>

namespace tallowin {

// Wildcard test of a bare name ignoring case: "*" is any run of characters, "?" any one.
// A pattern ending in ".*" also matches the name without any extension, so "*.*" matches
// every name.
bool MatchesWildcard(QStringView name, QStringView pattern);

}  // namespace tallowin
