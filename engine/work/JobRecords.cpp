/*
 * Sets up, resets and tears down the state that jobs share, at different depths. Clear empties the
 * per-file state between files but keeps the three large buffers, CloseHandleArrays ends a pass's
 * hold on its files, and WipeSecrets overwrites the buffers and password copies. The engine's
 * destructor reaches into the work context, so a context it was given must outlive it.
 */
#include "work/JobRecords.h"

#include <algorithm>
#include <iterator>

#include "platform/SecretMemory.h"
#include "work/Messages.h"

namespace varnok {

void KeyStreamTag::Hold(const std::u16string& password, Method method, uint64_t length) {
    // Wiped before reserve, which may move the string and free the old storage with the previous
    // password still in it.
    platform::WipeString(password_);
    // Room for the longest password first, so that the copy is made in this storage.
    password_.reserve(kPasswordField);
    password_.assign(password);
    method_ = method;
    length_ = length;
    held = true;
}

void KeyStreamTag::Forget() {
    platform::WipeString(password_);
    method_ = Method::Earliest;
    length_ = 0;
    held = false;
}

EncDecWork::EncDecWork()
    : keyBuffer(platform::AllocateLargeBuffer(kBufferSize)),
      dataBuffer(platform::AllocateLargeBuffer(kBufferSize)),
      chainBuffer(platform::AllocateLargeBuffer(kBufferSize)) {}

EncDecWork::~EncDecWork() { WipeSecrets(); }

void EncDecWork::WipeSecrets() {
    // A tag left held would let a later pass take the wiped keyBuffer for its key stream.
    keyStreamHeld.Forget();
    rawKeyTag.Forget();
    rawKey = 0;
    for (auto* buffer : {&keyBuffer, &dataBuffer, &chainBuffer}) {
        platform::WipeWrittenPages(buffer->get(), kBufferSize);
    }
}

void EncDecWork::Clear() {
    option = nullptr;
    kind = firstOfTwoPasses = 0;
    pieceCount = isPieces = overwrite = sameFolder = 0;
    method = Method::Zero;
    splitSize = 0;
    blockLength = blocksPerStride = strideLength = 0;
    fileSize = remaining = processedTotal = processedInPiece = strideLeft = 0;
    bufferFill = 0;
    inputHandle = outputHandle = nullptr;
    // The buffers keep their bytes here, but with both tags forgotten Names matches nothing for
    // the next file.
    keyStreamHeld.Forget();
    rawKeyTag.Forget();
    rawKey = 0;
    crc.Release();
    crcValue = 0;
    chainToggle = 0;
    std::fill(std::begin(tail), std::end(tail), 0);
    tailFill = 0;
    endBlocks = 0;
    workPath.clear();
    outputPath.clear();
    finalPath.clear();
    shareMode = platform::Sharing::None;
    inputHandles.clear();
    outputHandles.clear();
    resultText.clear();
    notScrambled = false;
    checkedStamps.clear();
    changedMeanwhile = false;
    inPlace.reset();
    newOutput = NewOutput();
    folder = platform::Folder();
    outputFolder = platform::Folder();
    outputFolderError = 0;
    recoveryText.clear();
    notes.clear();
}

void CloseHandleArrays(EncDecWork& work) {
    for (auto* handles : {&work.inputHandles, &work.outputHandles}) {
        for (auto& handle : *handles) handle.Close();
        handles->clear();
        handles->shrink_to_fit();
    }
    // These may point at elements of the arrays just freed.
    work.inputHandle = work.outputHandle = nullptr;
}

void WipeBatchSecrets(EncDecOption& option, EncDecWork& work) {
    platform::WipeString(option.password);
    work.WipeSecrets();
}

// The refusal of a path too long names the longest path a job takes.
static_assert(msg::NamesNumber(msg::kPathTooLong, kLongestPath));

void SetResultText(EncDecWork& work, std::u16string_view text) {
    // Keeps 259 code units, leaving one of the 260 for the NUL: a 300-unit text loses its last 41.
    work.resultText.assign(text.substr(0, kTextField - 1));
}

CEncDec::~CEncDec() {
    if (work) CloseHandleArrays(*work);
}

}  // namespace varnok
