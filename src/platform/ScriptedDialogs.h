#pragma once
// A dialog implementation for tests and batch runs: records every message and
// question and answers from a script.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

struct TDialogEvent {
    enum class TKind { Message, Question, Input } Kind;
    std::string Text;  // the message, the question, or the input prompt
    TMsgDlgType Type = TMsgDlgType::Information;
    TMsgDlgButtons Buttons = mbOK;
    std::string Caption;  // input boxes only
};

class TScriptedDialogs : public IDialogs {
  public:
    // Answers for questions, used in order. When none is left, the default
    // answer applies: the affirmative button (OK, else Yes) when affirmative
    // is true, otherwise the negative one (Cancel, else No).
    std::deque<TModalResult> Answers;
    bool DefaultAffirmative = true;
    // Answers for input boxes; std::nullopt cancels. When none is left the box
    // is cancelled.
    std::deque<std::optional<std::string>> InputAnswers;

    std::vector<TDialogEvent> Events;

    void ShowMessage(const std::string& text) override;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;

    // The texts of the information boxes shown, in order.
    std::vector<std::string> Messages() const;
    // The texts of the questions asked, in order.
    std::vector<std::string> Questions() const;
    void Clear() { Events.clear(); }
};

// The default answer to a question with these buttons.
TModalResult DefaultAnswer(TMsgDlgButtons buttons, bool affirmative);
