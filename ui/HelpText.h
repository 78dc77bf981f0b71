// The help window's text, kept as fixed pieces of whole lines (line feed breaks) and assembled
// when the window opens.
#pragma once

#include <QString>
#include <QStringList>

namespace varnok {

// The 51 pieces in the order of the lines: the title piece, each heading with the empty lines
// around it, and the body lines, mostly one a piece. Each ends in a line feed.
const QStringList& HelpPieces();

// The pieces joined, every line feed turned into a carriage return and line feed pair: 84
// lines, the last one empty.
QString AssembleHelpText();

}  // namespace varnok
