# Stages what the page needs into one folder for its data package: string tables, pictures, the catalogue and
# its flags, the links file, the rate, privacy and advert texts and pictures, the expert's weights, and the sounds as Ogg Opus (a fraction of the WAV files' size, decoded by the browsers).
# Run as: cmake -DSOURCE=<repo> -DSTAGE=<folder> -DFLAGS=<flag folder> -DOPUSENC=<opusenc> -P stage_assets.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/Languages ${STAGE}/Pictures ${STAGE}/countries ${STAGE}/Flags ${STAGE}/Sounds)

file(GLOB tables ${SOURCE}/assets/Languages/*.txt)
file(COPY ${tables} DESTINATION ${STAGE}/Languages)
file(GLOB pictures ${SOURCE}/assets/Pictures/*.png)
file(COPY ${pictures} DESTINATION ${STAGE}/Pictures)
file(COPY ${SOURCE}/assets/countries/catalogue.txt DESTINATION ${STAGE}/countries)
foreach(folder Config Consent Adverts Social Quorvel Expert)
  file(COPY ${SOURCE}/assets/${folder} DESTINATION ${STAGE} FILES_MATCHING PATTERN "*.txt" PATTERN "*.png" PATTERN "*.bin")
endforeach()

# Only the flags the catalogue names.
file(STRINGS ${SOURCE}/assets/countries/catalogue.txt lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR NOT line MATCHES "\\|")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 1 flag)
  string(STRIP "${flag}" flag)
  if(NOT EXISTS ${FLAGS}/${flag}.png)
    message(FATAL_ERROR "The flag ${flag}.png is missing from ${FLAGS}")
  endif()
  file(COPY ${FLAGS}/${flag}.png DESTINATION ${STAGE}/Flags)
endforeach()

# Music and the crowd get more bits than the short effects.
file(GLOB sounds ${SOURCE}/assets/Sounds/*.wav)
foreach(sound IN LISTS sounds)
  get_filename_component(name ${sound} NAME_WE)
  set(bitrate 32)
  if(name MATCHES "menu")
    set(bitrate 48)
  endif()
  execute_process(COMMAND ${OPUSENC} --quiet --bitrate ${bitrate} ${sound} ${STAGE}/Sounds/${name}.ogg
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${sound} could not be converted to Ogg Opus")
  endif()
endforeach()
