// Marks a module export. The module's .def file names the exports, which
// keeps them undecorated on i686 as well.
#ifndef ORVAK_PLATFORM_WIN32_PLATFORM_EXPORT_H_
#define ORVAK_PLATFORM_WIN32_PLATFORM_EXPORT_H_

#define ORVAK_EXPORT

#endif  // ORVAK_PLATFORM_WIN32_PLATFORM_EXPORT_H_
