// The wildcard rules of a Windows directory search, for the platform that
// has to provide them itself.
//
// A mask is first rewritten the way the Windows directory search does: "*.*"
// as a whole means "*"; '?' matches one character, or nothing at a '.' or at
// the end of the name; a '*' just before a '.' matches up to the name's last
// dot; a '.' before a wildcard also matches the end of the name (so "name.*"
// finds "name"); a trailing '.' means "no extension" ("*." lists names without
// a dot). Short (8.3) names are not generated, so they never match.
//
// Pure functions; re-entrant.
#ifndef ORVAK_PLATFORM_WILDCARD_MATCH_H_
#define ORVAK_PLATFORM_WILDCARD_MATCH_H_

#include <string_view>

namespace orvak::platform {

// True when mask holds '*' or '?'.
bool HasWildcard(std::string_view mask);

// True when name matches mask under the rules above; case_sensitive false
// compares ASCII letters without regard to case.
bool MatchesWildcard(std::string_view mask, std::string_view name, bool case_sensitive);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_WILDCARD_MATCH_H_
