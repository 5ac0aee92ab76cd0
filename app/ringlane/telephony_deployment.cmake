# Deployment values of the telephony provider, supplied like the backend URL (cache settings) and
# compiled into the client's configuration through a generated header in the build folder, so they
# never appear in source or on compiler command lines. Include after zelmo_app_core is defined.
# TelephonyDeployment (telephony_deployment.h) says how the client reads them.
set(ZELMO_TELEPHONY_SIGNALLING_HOST "" CACHE STRING "Telephony signalling host, optionally host:port")
set(ZELMO_TELEPHONY_STUN_HOST "" CACHE STRING "Telephony provider STUN host")
set(ZELMO_TELEPHONY_PUBLIC_STUN_HOST "" CACHE STRING "Public STUN host")
set(ZELMO_TELEPHONY_TURN_HOST "" CACHE STRING "Telephony provider TURN host")
set(ZELMO_TELEPHONY_TURN_USERNAME "" CACHE STRING "TURN user name")
set(ZELMO_TELEPHONY_TURN_PASSWORD "" CACHE STRING "TURN password")
mark_as_advanced(ZELMO_TELEPHONY_TURN_USERNAME ZELMO_TELEPHONY_TURN_PASSWORD)

# Escaped for a C string literal.
foreach(setting SIGNALLING_HOST STUN_HOST PUBLIC_STUN_HOST TURN_HOST TURN_USERNAME TURN_PASSWORD)
  string(REPLACE "\\" "\\\\" escaped "${ZELMO_TELEPHONY_${setting}}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(ZELMO_TELEPHONY_${setting}_LITERAL "${escaped}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/telephony_deployment_settings.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/ringlane/telephony_deployment_settings.h @ONLY)
target_include_directories(zelmo_app_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
