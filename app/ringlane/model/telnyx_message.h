#pragma once

#include "ringlane/model/verto/receive/received_message.h"

#include <QString>

namespace zelmo::ringlane {

// An event handed to the application: the socket method it stands for and the parsed request.
struct TelnyxMessage {
    QString socketMethod;
    ReceivedMessage message;
};

}  // namespace zelmo::ringlane
