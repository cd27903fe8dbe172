/*
 * Records each dialog call in Events in call order and answers questions and input boxes from
 * queues a test fills beforehand. MessageDlg takes the front of Answers, else DefaultAnswer.
 * InputQuery takes the front of InputAnswers. Messages and Questions filter Events by kind.
 */
#include "platform/ScriptedDialogs.h"

// The button matching the requested answer wins. Otherwise Cancel, then OK, then None:
// mbYes|mbNo|mbCancel with affirmative false gives Cancel, and mbYes alone with affirmative false
// gives None.
TModalResult DefaultAnswer(TMsgDlgButtons buttons, bool affirmative) {
    if (affirmative) {
        if (buttons & mbOK) return TModalResult::OK;
        if (buttons & mbYes) return TModalResult::Yes;
    } else {
        if (buttons & mbCancel) return TModalResult::Cancel;
        if (buttons & mbNo) return TModalResult::No;
    }
    if (buttons & mbCancel) return TModalResult::Cancel;
    if (buttons & mbOK) return TModalResult::OK;
    return TModalResult::None;
}

void TScriptedDialogs::ShowMessage(const std::string& text) {
    Events.push_back({TDialogEvent::TKind::Message, text, TMsgDlgType::Information, mbOK, {}});
}

TModalResult TScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type,
                                          TMsgDlgButtons buttons) {
    Events.push_back({TDialogEvent::TKind::Question, text, type, buttons, {}});
    // A queued answer is returned as is, even when it names a button not offered.
    if (Answers.empty()) return DefaultAnswer(buttons, DefaultAffirmative);
    const TModalResult answer = Answers.front();
    Answers.pop_front();
    return answer;
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                  std::string& value) {
    // The prompt goes into Text and the caption into Caption, with the buttons recorded as
    // OK|Cancel.
    Events.push_back(
        {TDialogEvent::TKind::Input, prompt, TMsgDlgType::Custom, mbOK | mbCancel, caption});
    if (InputAnswers.empty()) return false;
    const std::optional<std::string> answer = InputAnswers.front();
    InputAnswers.pop_front();
    // value is left unchanged when the box is cancelled, by an empty queue or a nullopt answer.
    if (!answer) return false;
    value = *answer;
    return true;
}

std::vector<std::string> TScriptedDialogs::Messages() const {
    std::vector<std::string> texts;
    for (const TDialogEvent& event : Events) {
        if (event.Kind == TDialogEvent::TKind::Message) texts.push_back(event.Text);
    }
    return texts;
}

std::vector<std::string> TScriptedDialogs::Questions() const {
    std::vector<std::string> texts;
    for (const TDialogEvent& event : Events) {
        if (event.Kind == TDialogEvent::TKind::Question) texts.push_back(event.Text);
    }
    return texts;
}
