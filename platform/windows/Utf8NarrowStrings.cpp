// The C++ runtime's conversion between narrow and wide characters, as UTF-8.
//
// MinGW's runtime turns a narrow string into a path through the C runtime's "C" locale (each
// byte one character) but turns a path back into UTF-8, so a non-ASCII file name did not
// survive the round trip, and "传奇" written in UTF-8 named some other file. The program keeps
// every text, file names included, in UTF-8 as it does on Linux; these members of
// codecvt<wchar_t, char> replace the runtime's own (they are linked ahead of it into every
// program and library) so std::filesystem, file streams and wide streams read and write UTF-8.
#include <codecvt>
#include <cwchar>
#include <locale>

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
using Utf8Utf16 = std::codecvt_utf8_utf16<wchar_t>;
#pragma GCC diagnostic pop

const Utf8Utf16& Utf8() {
    static const Utf8Utf16 converter;
    return converter;
}

}  // namespace

namespace std {

codecvt_base::result codecvt<wchar_t, char, mbstate_t>::do_out(
    state_type& state, const intern_type* from, const intern_type* fromEnd,
    const intern_type*& fromNext, extern_type* to, extern_type* toEnd, extern_type*& toNext) const {
    return Utf8().out(state, from, fromEnd, fromNext, to, toEnd, toNext);
}

codecvt_base::result codecvt<wchar_t, char, mbstate_t>::do_in(
    state_type& state, const extern_type* from, const extern_type* fromEnd,
    const extern_type*& fromNext, intern_type* to, intern_type* toEnd, intern_type*& toNext) const {
    return Utf8().in(state, from, fromEnd, fromNext, to, toEnd, toNext);
}

int codecvt<wchar_t, char, mbstate_t>::do_encoding() const throw() {
    return 0;  // characters of varying length
}

int codecvt<wchar_t, char, mbstate_t>::do_max_length() const throw() {
    return 4;
}

int codecvt<wchar_t, char, mbstate_t>::do_length(state_type& state, const extern_type* from,
                                                 const extern_type* end, size_t max) const {
    return Utf8().length(state, from, end, max);
}

}  // namespace std
