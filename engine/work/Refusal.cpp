#include "work/Refusal.h"

namespace varnok {

int Refuse(EncDecWork& work, std::u16string_view text) {
    SetResultText(work, text);
    return 0;
}

}  // namespace varnok
