#pragma once

namespace zelmo::telsim {

// How the stand-in answers the gateway-state questions of a logged-in client.
enum class RegistrationMode {
    normal,    // clientReady after login, "REGED" for the gateway-state request
    shortcut,  // "REGED" inside the login result
    silent,    // clientReady after login, gateway-state requests never answered
    failing,   // clientReady after login, the failure state for every gateway-state request
};

}  // namespace zelmo::telsim
