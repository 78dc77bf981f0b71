/*
 * Supplies the version text from a build macro, or a fallback.
 */
#include "ProjectInfo.h"

#ifndef VARNOK_VERSION
#define VARNOK_VERSION "0.0.0"
#endif

namespace varnok {

QString ProgramVersion() { return QStringLiteral(VARNOK_VERSION); }

}  // namespace varnok
