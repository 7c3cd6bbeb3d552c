/* Component IDs: the numbers that name component classes.
 * Usable from C and C++. */
#ifndef ORVAK_IDS_H_
#define ORVAK_IDS_H_

enum {
  ID_MEMORY_SERVICE = 3,
  ID_CRYPT_SERVICE = 64,
  ID_HASH_SERVICE = 65,
  ID_INI_STORE = 113,
  ID_FILE_SYSTEM = 178,
  ID_TEXT_FILE = 183,
  ID_COMPONENT_FACTORY = 361,
  ID_REGISTRY_SERVICE = 991
};

#endif /* ORVAK_IDS_H_ */
