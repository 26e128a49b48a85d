// JSON::JException: what the JSON streams throw when a reader finds no value under its key, or a
// value of another type than it reads. It carries a message naming the key; it may be caught as
// std::exception. Copies are independent, so any thread may hold one.
#pragma once

#include <stdexcept>
#include <string>

#include "LVRUTLCommon/LVRUTLExport.h"

namespace JSON {

class LVRUTL_API JException : public std::runtime_error {
public:
    explicit JException(const std::string& message);
    ~JException() override;
    JException(const JException&) = default;
    JException& operator=(const JException&) = default;
};

}  // namespace JSON
