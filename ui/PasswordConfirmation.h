// The second asking of a scramble's password, as the main window uses it. Windows take one by
// injection, so tests answer it without a real modal loop.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace varnok {

// The text shown when the second typing differs from the first; nothing is started.
QString PasswordMismatchText();

class PasswordConfirmation {
public:
    virtual ~PasswordConfirmation() = default;
    // Asks for the password again over `parent` and returns what was typed, or nothing when the
    // user cancelled. `maxLength`: the most characters the answer may have. User-interface
    // thread.
    virtual std::optional<QString> Ask(QWidget* parent, int maxLength) = 0;
};

// The real one: ConfirmPasswordDlg, run modally.
class ModalPasswordConfirmation final : public PasswordConfirmation {
public:
    std::optional<QString> Ask(QWidget* parent, int maxLength) override;
};

// A shared instance of the real one; it holds no state.
PasswordConfirmation& StandardPasswordConfirmation();

}  // namespace varnok
