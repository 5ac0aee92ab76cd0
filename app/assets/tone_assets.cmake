# The softphone's call tones (made by scripts/make-call-tones) go into the application's assets folder
# beside app.so, where the audio plug-in plays them from: bin/data/zelmo_assets/sounds.
set(ZELMO_TONE_FILES
  ${CMAKE_CURRENT_LIST_DIR}/sounds/incoming_call.mp3
  ${CMAKE_CURRENT_LIST_DIR}/sounds/brevalune-phone-ringtone-normal-444775.mp3)
set(ZELMO_TONE_DIR ${CMAKE_BINARY_DIR}/bin/data/zelmo_assets/sounds)
add_custom_command(
  OUTPUT ${ZELMO_TONE_DIR}/incoming_call.mp3 ${ZELMO_TONE_DIR}/brevalune-phone-ringtone-normal-444775.mp3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELMO_TONE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${ZELMO_TONE_FILES} ${ZELMO_TONE_DIR}
  DEPENDS ${ZELMO_TONE_FILES}
  COMMENT "Copying the call tones")
add_custom_target(zelmo_tone_assets ALL
  DEPENDS ${ZELMO_TONE_DIR}/incoming_call.mp3 ${ZELMO_TONE_DIR}/brevalune-phone-ringtone-normal-444775.mp3)
