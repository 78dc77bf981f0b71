#include "work/PassKey.h"

#include "format/KeyStream.h"
#include "work/BlockTransforms.h"

namespace varnok {

void BuildKeyStream(EncDecWork& work) {
    const std::u16string& password = work.option->password;
    if (!work.keyStreamHeld.Names(password, work.method, work.blockLength)) {
        FillKeyStream(password, work.method, work.keyBuffer.get(), work.blockLength);
        work.keyStreamHeld.Hold(password, work.method, work.blockLength);
    }
}

void InitKey(EncDecWork& work) {
    const bool rawOnly = work.kind == kCheck && work.method == NewFileMethod() &&
                         work.rawKeyTag.Names(work.option->password, work.method, work.blockLength);
    if (!rawOnly) BuildKeyStream(work);
    work.crc.BuildTable();
    work.remaining = work.fileSize;
    work.inputHandle = work.outputHandle = nullptr;
    work.processedTotal = work.processedInPiece = 0;
    work.bufferFill = 0;
    work.tailFill = 0;
    work.crcValue = 0xFFFFFFFFu;
    work.chainToggle = 1;
    work.strideLeft = work.strideLength;
}

uint32_t KeyStreamRaw(EncDecWork& work) {
    const std::u16string& password = work.option->password;
    if (!work.rawKeyTag.Names(password, work.method, work.blockLength)) {
        work.rawKey = RawKeyChecksum(work);
        work.rawKeyTag.Hold(password, work.method, work.blockLength);
    }
    return work.rawKey;
}

}  // namespace varnok
