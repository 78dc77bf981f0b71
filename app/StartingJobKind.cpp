#include "StartingJobKind.h"

#include <QString>
#include <algorithm>

#include "job/JobRecords.h"
#include "job/Naming.h"

namespace varnok {

int32_t JobKindForStartingFiles(const QStringList& files) {
    const QString extension = QString::fromUtf16(kScrambledExtension);
    const bool allScrambled =
        !files.isEmpty() && std::all_of(files.begin(), files.end(), [&](const QString& file) {
            return file.endsWith(extension, Qt::CaseInsensitive);
        });
    return allScrambled ? kRestore : kScramble;
}

}  // namespace varnok
