// The main window's controls, one row each: what a control is and shows, its object name (how
// tests and tools find it), its place in the template, how it follows the window's edges, where
// Tab reaches it and whether a running batch disables it. The window makes its controls, its Tab
// chain, its resizing and its batch lock from these rows: a control changes in one place.
#pragma once

#include <QRect>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "EdgeAnchors.h"

class QWidget;

namespace varnok {

enum class ControlKind {
    GroupBox,
    Radio,
    Button,
    Label,
    Password,
    Output,
    Progress,
    List,
    Counter
};

// How a control follows the window's edges when the window is larger (or smaller) than the
// template.
struct Anchor {
    EdgeAnchors::Horizontal horizontal;
    EdgeAnchors::Vertical vertical;
};

struct ControlRow {
    const char* objectName;
    // The control's id in the window's dialog template (-1: a static text or frame), for
    // reading the table against the template; nothing finds a control by it.
    int templateId;
    ControlKind kind;
    QStringView text;
    // Only controls without a text get a name: those with one are spoken by it, and it follows
    // the text when the text changes (닫기 reads 중지 during a batch).
    QStringView accessibleName;
    QRect rect;  // x, y, width, height in dialog units
    // None for a radio button: it lies in its radio group and moves with it.
    std::optional<Anchor> anchor;
    int tabRank;  // 1 for the first stop of Tab, 2 for the next, ...; 0 where Tab never stops
    bool batchDisables;
};

// The number of rows: the window keeps each made control as its own type, one per row.
inline constexpr size_t kMainWindowControlCount = 20;

// The rows, in the order the controls are made.
std::span<const ControlRow, kMainWindowControlCount> MainWindowControls();

// What the Close button reads while no batch runs (during one it reads 중지).
inline constexpr QStringView kCloseText = u"닫기";

// The output options' radio buttons lie in a group without a frame of its own (UnframedGroup),
// which a screen reader hears by this name; it spans its buttons and follows this anchor.
inline constexpr QStringView kOutputGroupName = u"출력옵션";
inline constexpr Anchor kOutputGroupAnchor = {EdgeAnchors::Horizontal::Right,
                                              EdgeAnchors::Vertical::Bottom};

// The made controls, one per row, in the rows' order.
using MadeControls = std::span<QWidget* const, kMainWindowControlCount>;

// The controls Tab reaches, in the order of their ranks.
std::vector<QWidget*> TabChain(MadeControls made);
// Every control with an anchor of its own added to `anchors`, at its present place.
void AnchorToEdges(EdgeAnchors& anchors, MadeControls made);
// The controls a running batch disables, in the table's order.
std::vector<QWidget*> BatchDisabledControls(MadeControls made);

}  // namespace varnok
