/* Module loading for test programs written in C. */
#ifndef ORVAK_TESTS_SUPPORT_C_MODULE_LOADER_H_
#define ORVAK_TESTS_SUPPORT_C_MODULE_LOADER_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the real OrvUtil module from beside the test program; null on failure. */
void* TestLoadUtilModule(void);
/* The export name of module, or null. */
void* TestFindExport(void* module, const char* name);

#ifdef __cplusplus
}
#endif

#endif /* ORVAK_TESTS_SUPPORT_C_MODULE_LOADER_H_ */
