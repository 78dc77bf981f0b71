// Methods in test messages: "method 3", "method -1".
#pragma once

#include <ostream>

#include "format/Methods.h"

namespace varnok {

inline std::ostream& operator<<(std::ostream& out, Method method) {
    return out << "method " << static_cast<int>(method);
}

}  // namespace varnok
