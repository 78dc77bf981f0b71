#include "work/Refusal.h"

#include "platform/Text.h"

namespace varnok {

int Refuse(EncDecWork& work, std::u16string_view text) {
    SetResultText(work, text);
    return 0;
}

int RefuseWithCode(CEncDec& engine, EncDecWork& work, std::u16string_view text, int code) {
    engine.lastError = static_cast<uint32_t>(code);
    return Refuse(work, FormatMessageText(text, code));
}

}  // namespace varnok
