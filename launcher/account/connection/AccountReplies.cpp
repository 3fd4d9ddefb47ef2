/*
 * Turns the login server's replies to account requests into actions for the account dialogs.
 * DescribeLoginReply picks a builder by the header's Ident. Each builder decodes its caption and
 * text from protected texts and sets the dialog effect and whether that effect runs before the
 * message box. Failure replies look up their result code in a table through Choose.
 */
#include "launcher/account/connection/AccountReplies.h"

#include <initializer_list>

#include "launcher/account/EDcode.h"
#include "launcher/account/connection/AnsiText.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"

namespace torvane {
namespace {

namespace pt = protected_text;

// Concatenates the decoded parts with nothing between them.
std::string Texts(std::initializer_list<std::string_view> protectedParts) {
    std::string text;
    for (std::string_view part : protectedParts) text += DecodeProtectedText(part);
    return text;
}

// The caption and text for a result code, from a list ending with the catch-all entry.
struct TResultTexts {
    // A code to match exactly, or nullopt for the catch-all; since Choose takes the first match,
    // the catch-all must come last.
    std::optional<std::int32_t> Recog;  // nullopt: any other code
    std::string_view Caption;
    std::initializer_list<std::string_view> Lines;
    bool AppendRecog;
};

// Takes the first entry whose code equals recog or that has none. The table must end with a
// catch-all entry, as every table here does; otherwise nothing is chosen. Lines are joined with
// '\r'. With AppendRecog the number follows the last line directly, so recog -2 adds "-2" with no
// space.
TLoginReplyAction Choose(std::initializer_list<TResultTexts> table, std::int32_t recog) {
    const TResultTexts* chosen = nullptr;
    for (const TResultTexts& entry : table) {
        if (!entry.Recog || *entry.Recog == recog) {
            chosen = &entry;
            break;
        }
    }
    TLoginReplyAction action;
    action.Caption = DecodeProtectedText(chosen->Caption);
    for (std::string_view line : chosen->Lines) {
        if (!action.Text.empty()) action.Text += '\r';
        action.Text += DecodeProtectedText(line);
    }
    if (chosen->AppendRecog) action.Text += std::to_string(recog);
    return action;
}

// The three lines are joined by '\r'. The dialog closes after the message box, because
// EffectBeforeBox stays false.
TLoginReplyAction RegisterOk() {
    TLoginReplyAction a;
    a.Caption = DecodeProtectedText(pt::kRegisterOkCaption);
    a.Text = Texts({pt::kRegisterOkText1}) + '\r' + Texts({pt::kRegisterOkText2}) + '\r' +
             Texts({pt::kRegisterOkText3});
    a.Effect = reCloseDialog;
    return a;
}

// Code 0 places the account of the last registration between two text pieces, which a table entry
// cannot do, so it is handled before Choose. Other codes keep the default reEnableOK and show
// their code after the text.
TLoginReplyAction RegisterFailed(std::int32_t recog, std::string_view newAccount) {
    if (recog == 0) {
        TLoginReplyAction a;
        a.Caption = DecodeProtectedText(pt::kRegisterTakenCaption);
        a.Text = Texts({pt::kRegisterTakenText1}) + std::string(newAccount) +
                 Texts({pt::kRegisterTakenText2}) + '\r' + Texts({pt::kRegisterTakenText3});
        return a;
    }
    return Choose({{-2, pt::kRegisterInvalidCaption, {pt::kRegisterInvalidText}, true},
                   {1, pt::kRegisterNotDoneCaption, {pt::kRegisterNotDoneText}, true},
                   {std::nullopt, pt::kRegisterFailedCaption, {pt::kRegisterFailedText}, true}},
                  recog);
}

// No code is appended, and OK is re-enabled before the box appears; -1 selects the second entry
// and 7 falls to the catch-all.
TLoginReplyAction ChangePasswordFailed(std::int32_t recog) {
    TLoginReplyAction a =
        Choose({{-2, pt::kChangePwdRefusedCaption, {pt::kChangePwdRefusedText}, false},
                {-1, pt::kChangePwdWrongCaption, {pt::kChangePwdWrongText}, false},
                {0, pt::kChangePwdNoAccountCaption, {pt::kChangePwdNoAccountText}, false},
                {std::nullopt, pt::kChangePwdFailedCaption, {pt::kChangePwdFailedText}, false}},
               recog);
    a.EffectBeforeBox = true;
    return a;
}

// Works like ChangePasswordFailed but adds an error icon; code -2 shows two lines joined by '\r'.
TLoginReplyAction GetBackPasswordFailed(std::int32_t recog) {
    TLoginReplyAction a =
        Choose({{-3, pt::kGetBackInvalidCaption, {pt::kGetBackInvalidText}, false},
                {-2,
                 pt::kGetBackBirthdayCaption,
                 {pt::kGetBackBirthdayText1, pt::kGetBackBirthdayText2},
                 false},
                {-1, pt::kGetBackWrongCaption, {pt::kGetBackWrongText}, false},
                {0, pt::kGetBackNoAccountCaption, {pt::kGetBackNoAccountText}, false},
                {std::nullopt, pt::kGetBackFailedCaption, {pt::kGetBackFailedText}, false}},
               recog);
    a.EffectBeforeBox = true;
    a.ErrorIcon = true;
    return a;
}

TLoginReplyAction Simple(std::string_view caption, std::string_view text, TReplyEffect effect) {
    TLoginReplyAction a;
    a.Caption = DecodeProtectedText(caption);
    a.Text = DecodeProtectedText(text);
    a.Effect = effect;
    a.EffectBeforeBox = true;
    return a;
}

}  // namespace

// Each case tags the action with its dialog through on. Any other ident gives nullopt, and the
// dispatcher then shows nothing.
std::optional<TLoginReplyAction> DescribeLoginReply(const TMsgHeader& header,
                                                    std::string_view encodedBody,
                                                    std::string_view newAccount) {
    const auto on = [](TAccountDialog dialog, TLoginReplyAction action) {
        action.Dialog = dialog;
        return action;
    };
    switch (header.Ident) {
        case kIdentRegisterSucceeded:
            return on(adRegister, RegisterOk());
        case kIdentRegisterFailed:
            return on(adRegister, RegisterFailed(header.Recog, newAccount));
        case kIdentChangePasswordSucceeded:
            return on(adChangePassword,
                      Simple(pt::kChangePwdOkCaption, pt::kChangePwdOkText, reCloseDialog));
        case kIdentChangePasswordFailed:
            return on(adChangePassword, ChangePasswordFailed(header.Recog));
        case kIdentRecoverPasswordSucceeded: {
            TLoginReplyAction action =
                Simple(pt::kGetBackOkCaption, pt::kGetBackOkText, reSetPassword);
            // The body carries the recovered password as encoded ANSI text. Bytes the code page
            // cannot convert become '?' instead of failing the reply.
            action.Password = FromAnsiReplacing(DecodeMsgText(encodedBody));
            return on(adGetBackPassword, action);
        }
        case kIdentRecoverPasswordFailed:
            return on(adGetBackPassword, GetBackPasswordFailed(header.Recog));
        default:
            return std::nullopt;
    }
}

}  // namespace torvane
