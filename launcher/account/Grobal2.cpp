/*
 * Builds a message header from its five fields; the arguments take Ident before Recog, though the
 * record stores Recog first.
 */
#include "launcher/account/Grobal2.h"

namespace torvane {

TMsgHeader MakeMsgHeader(std::uint16_t Ident, std::int32_t Recog, std::uint16_t Param,
                         std::uint16_t Tag, std::uint16_t Series) {
    TMsgHeader header;
    header.Recog = Recog;
    header.Ident = Ident;
    header.Param = Param;
    header.Tag = Tag;
    header.Series = Series;
    return header;
}

}  // namespace torvane
