#include "LVRUTLCommon/platform/JSONJException.h"

namespace JSON {

JException::JException(const std::string& message) : std::runtime_error(message) {}

// Defined here so that the class's type information lives in the library, once.
JException::~JException() = default;

}  // namespace JSON
