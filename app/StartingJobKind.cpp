/*
 * Converts the Qt file names to UTF-16 strings and leaves the choice of job to JobKindForFiles.
 */
#include "StartingJobKind.h"

#include <QString>
#include <string>
#include <vector>

#include "job/BatchOptions.h"

namespace varnok {

int32_t JobKindForStartingFiles(const QStringList& files) {
    std::vector<std::u16string> names;
    for (const QString& file : files) names.push_back(file.toStdU16String());
    return JobKindForFiles(names);
}

}  // namespace varnok
