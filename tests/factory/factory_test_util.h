// Helpers of the factory tests: hex texts and services that end with their
// one Release.
#ifndef ORVAK_TESTS_FACTORY_FACTORY_TEST_UTIL_H_
#define ORVAK_TESTS_FACTORY_FACTORY_TEST_UTIL_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvak/factory.h"

namespace orvak::testing {

// Upper-case hex, two digits per byte.
std::string ToHex(const uint8_t* data, size_t length);
inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  return ToHex(bytes.data(), bytes.size());
}
// The bytes of an even-length hex text (either case).
std::vector<uint8_t> FromHex(std::string_view hex);

template <typename Service>
struct ReleaseService {
  void operator()(Service* service) const {
    if (service != nullptr) service->Release(0);
  }
};
template <typename Service>
using ServiceHandle = std::unique_ptr<Service, ReleaseService<Service>>;

// CreateInstance(id, registry_path) of factory, as Service.
template <typename Service>
ServiceHandle<Service> CreateService(IComponentFactory& factory, uint32_t id,
                                     const char* registry_path = "") {
  return ServiceHandle<Service>(static_cast<Service*>(factory.CreateInstance(id, registry_path)));
}

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_FACTORY_FACTORY_TEST_UTIL_H_
