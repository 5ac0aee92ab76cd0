#pragma once

#include "bench_figures.h"

namespace zelmo::bench {

// A 5,000-message conversation open in the SMS centre (1280 x 800, beside the list), its messages
// fed by an in-memory stream in place of the backend's: the first delivery until the newest bubbles
// are laid out and painted, then deliveries that each add one newer message. Each delivery is timed
// with the reading of its rows into messages, as the backend's stream does it on the UI thread. With
// a backend the screen's own reads go to it as the admin; without one they fail, which changes
// nothing in the conversation.
class ConversationBench {
public:
    explicit ConversationBench(bool withBackend) : m_withBackend(withBackend) {}

    void run(BenchFigures& figures);

private:
    bool m_withBackend;
};

}  // namespace zelmo::bench
