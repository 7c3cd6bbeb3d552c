// Marks a module export. Everything else stays hidden (-fvisibility=hidden),
// and the module's version script lists the exported names.
#ifndef ORVAK_PLATFORM_POSIX_PLATFORM_EXPORT_H_
#define ORVAK_PLATFORM_POSIX_PLATFORM_EXPORT_H_

#define ORVAK_EXPORT __attribute__((visibility("default")))

#endif  // ORVAK_PLATFORM_POSIX_PLATFORM_EXPORT_H_
