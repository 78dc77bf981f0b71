// Message boxes for tests: each box's text is recorded and answered at once.
#pragma once

#include <QStringList>

#include "MessageBoxes.h"

namespace uitest {

class RecordingMessageBoxes final : public varnok::MessageBoxes {
public:
    void Show(QWidget* /*parent*/, const QString& text) override { texts.push_back(text); }
    QStringList texts;
};

}  // namespace uitest
