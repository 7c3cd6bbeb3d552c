// Built into orvak only with the sanitizers on (the debug preset).
//
// LeakSanitizer of GCC 12 misreads glibc 2.36's dynamic TLS blocks when it
// scans them at exit and crashes ("Tracer caught signal 11"), turning a
// successful run into exit 1. Leaks are still found without scanning TLS.
// The sanitizer runtime, a shared library, looks the name up among orvak's
// dynamic symbols, so it is exported (see CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "use_tls=0";
}
