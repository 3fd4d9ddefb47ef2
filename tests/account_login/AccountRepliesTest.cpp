/*
 * Checks DescribeLoginReply, which turns a server reply header, its encoded body and the account
 * name into an action for one of the account dialogs. The action gives the dialog, the effect,
 * whether the effect runs before the message box, the icon, the caption and the text. The expected
 * texts are rebuilt from the protected text constants through DecodeProtectedText, so they match
 * what the launcher shows without spelling it out. Idents outside the handled set give no action.
 */
#include <gtest/gtest.h>

#include "launcher/account/EDcode.h"
#include "launcher/account/connection/AccountReplies.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

namespace pt = protected_text;

// Short alias that keeps the expected-text table readable.
std::string T(std::string_view protectedText) {
    return DecodeProtectedText(protectedText);
}

// One row per ident and recog pair: registration replies apply their effect after the box,
// password replies before it, and only the recovery failures use the error icon.
TEST(AccountReplies, FollowTheReplyTable) {
    const struct {
        std::uint16_t ident;
        std::int32_t recog;
        TAccountDialog dialog;
        TReplyEffect effect;
        bool effectFirst;
        bool errorIcon;
        std::string caption;
        std::string text;
    } cases[] = {
        {504, 1, adRegister, reCloseDialog, false, false, T(pt::kRegisterOkCaption),
         T(pt::kRegisterOkText1) + "\r" + T(pt::kRegisterOkText2) + "\r" + T(pt::kRegisterOkText3)},
        {505, -2, adRegister, reEnableOK, false, false, T(pt::kRegisterInvalidCaption),
         T(pt::kRegisterInvalidText) + "-2"},
        {505, 0, adRegister, reEnableOK, false, false, T(pt::kRegisterTakenCaption),
         T(pt::kRegisterTakenText1) + "alice" + T(pt::kRegisterTakenText2) + "\r" +
             T(pt::kRegisterTakenText3)},
        {505, 1, adRegister, reEnableOK, false, false, T(pt::kRegisterNotDoneCaption),
         T(pt::kRegisterNotDoneText) + "1"},
        {505, 7, adRegister, reEnableOK, false, false, T(pt::kRegisterFailedCaption),
         T(pt::kRegisterFailedText) + "7"},
        {506, 1, adChangePassword, reCloseDialog, true, false, T(pt::kChangePwdOkCaption),
         T(pt::kChangePwdOkText)},
        {507, -2, adChangePassword, reEnableOK, true, false, T(pt::kChangePwdRefusedCaption),
         T(pt::kChangePwdRefusedText)},
        {507, -1, adChangePassword, reEnableOK, true, false, T(pt::kChangePwdWrongCaption),
         T(pt::kChangePwdWrongText)},
        {507, 0, adChangePassword, reEnableOK, true, false, T(pt::kChangePwdNoAccountCaption),
         T(pt::kChangePwdNoAccountText)},
        {507, 3, adChangePassword, reEnableOK, true, false, T(pt::kChangePwdFailedCaption),
         T(pt::kChangePwdFailedText)},
        {508, 1, adGetBackPassword, reSetPassword, true, false, T(pt::kGetBackOkCaption),
         T(pt::kGetBackOkText)},
        {509, -3, adGetBackPassword, reEnableOK, true, true, T(pt::kGetBackInvalidCaption),
         T(pt::kGetBackInvalidText)},
        {509, -2, adGetBackPassword, reEnableOK, true, true, T(pt::kGetBackBirthdayCaption),
         T(pt::kGetBackBirthdayText1) + "\r" + T(pt::kGetBackBirthdayText2)},
        {509, -1, adGetBackPassword, reEnableOK, true, true, T(pt::kGetBackWrongCaption),
         T(pt::kGetBackWrongText)},
        {509, 0, adGetBackPassword, reEnableOK, true, true, T(pt::kGetBackNoAccountCaption),
         T(pt::kGetBackNoAccountText)},
        {509, 9, adGetBackPassword, reEnableOK, true, true, T(pt::kGetBackFailedCaption),
         T(pt::kGetBackFailedText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ident) + " " + std::to_string(c.recog));
        // Only ident and recog are set in the header. The body is empty, and "alice" is the
        // account name the taken-name text uses.
        const auto action =
            DescribeLoginReply(MakeMsgHeader(c.ident, c.recog, 0, 0, 0), "", "alice");
        ASSERT_TRUE(action);
        EXPECT_EQ(action->Dialog, c.dialog);
        EXPECT_EQ(action->Effect, c.effect);
        EXPECT_EQ(action->EffectBeforeBox, c.effectFirst);
        EXPECT_EQ(action->ErrorIcon, c.errorIcon);
        EXPECT_EQ(action->Caption, c.caption);
        EXPECT_EQ(action->Text, c.text);
    }
}

TEST(AccountReplies, CarryTheRecoveredPassword) {
    // A non-ASCII UTF-8 password, converted to the code page and encoded as the server would send
    // it, must come back as the same UTF-8 text.
    const std::string password =
        "\xE5\xAF\x86\xE7\xA0\x81"
        "12";
    const auto action = DescribeLoginReply(MakeMsgHeader(508, 1, 0, 0, 0),
                                           EncodeMsgText(platform::Utf8ToAnsi(password)), "");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->Password, password);
}

TEST(AccountReplies, IgnoreOtherIdents) {
    // The idents on either side of the handled range, 503 and 510, and unrelated ones give an
    // empty result.
    for (std::uint16_t ident : {0, 503, 510, 2002}) {
        EXPECT_FALSE(DescribeLoginReply(MakeMsgHeader(ident, 0, 0, 0, 0), "", ""));
    }
}

}  // namespace
}  // namespace torvane
