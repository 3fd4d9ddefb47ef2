# The files a launcher carries for its game client, chosen from the build settings.
#
# torvane_client_files(<out> CLIENT <file> FILTER <file> SOUND <file> STANDIN <file>
#                      TRIAL_FILTER <file> TRIAL_SOUND <file>)
# Sets <out> to "NAME <resource> FILE <path>" pairs for torvane_embed_resources. An empty
# CLIENT is the trial build: the stand-in client with the placeholder Filter.dat and
# sound2.lst unless others are named. With the operator's client only the files named
# travel: a file the launcher does not carry is never written into the game folder, so a
# release cannot overwrite the real client's own Filter.dat or sound2.lst.
function(torvane_client_files out)
    cmake_parse_arguments(F "" "CLIENT;FILTER;SOUND;STANDIN;TRIAL_FILTER;TRIAL_SOUND" "" ${ARGN})
    set(client "${F_CLIENT}")
    set(filter "${F_FILTER}")
    set(sound "${F_SOUND}")
    if(client STREQUAL "")
        set(client "${F_STANDIN}")
        if(filter STREQUAL "")
            set(filter "${F_TRIAL_FILTER}")
        endif()
        if(sound STREQUAL "")
            set(sound "${F_TRIAL_SOUND}")
        endif()
    endif()
    set(files NAME MIRFILE FILE "${client}")
    if(NOT filter STREQUAL "")
        list(APPEND files NAME FILTERDAT FILE "${filter}")
    endif()
    if(NOT sound STREQUAL "")
        list(APPEND files NAME SOUNDFILE FILE "${sound}")
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()
