# Which client files a build carries: run with cmake -DSOURCE_DIR=<checkout> -P this file.
include(${SOURCE_DIR}/launcher/core/launch/ClientFiles.cmake)

function(expect_files description expected)
    torvane_client_files(files ${ARGN} STANDIN standin TRIAL_FILTER trial.dat
                         TRIAL_SOUND trial.lst)
    if(NOT "${files}" STREQUAL "${expected}")
        message(FATAL_ERROR "${description}:\n  expected ${expected}\n  got      ${files}")
    endif()
endfunction()

expect_files("trial build: stand-in client and placeholders"
    "NAME;MIRFILE;FILE;standin;NAME;FILTERDAT;FILE;trial.dat;NAME;SOUNDFILE;FILE;trial.lst"
    CLIENT "" FILTER "" SOUND "")
expect_files("release naming only its client: nothing else travels"
    "NAME;MIRFILE;FILE;client.exe"
    CLIENT client.exe FILTER "" SOUND "")
expect_files("release with the operator's own support files"
    "NAME;MIRFILE;FILE;client.exe;NAME;FILTERDAT;FILE;my.dat;NAME;SOUNDFILE;FILE;my.lst"
    CLIENT client.exe FILTER my.dat SOUND my.lst)
expect_files("trial with the operator's filter file"
    "NAME;MIRFILE;FILE;standin;NAME;FILTERDAT;FILE;my.dat;NAME;SOUNDFILE;FILE;trial.lst"
    CLIENT "" FILTER my.dat SOUND "")
