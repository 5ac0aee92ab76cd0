#pragma once

namespace zelmo::ringlane {

// The client's own view of its connection; internal, never reported to the application.
enum class ConnectionStatus { disconnected, connected, reconnecting, clientReady };

}  // namespace zelmo::ringlane
