#pragma once

namespace zelmo {

// What a status means to the person reading it, named by records and enumerations; the theme decides
// the colour each meaning is drawn in (ThemeColors::of).
enum class Tone {
    Neutral,  // not started, over, or not in play
    Info,     // under way, sent
    Accent,   // the company's own
    Success,  // done well, available
    Warning,  // waiting, needs a look
    Danger,   // failed, refused, blocked
    Special,  // set apart: voicemail, scheduled, transferred, locked for good
    Partner,  // from outside the company: an outsourced agent
    Calm,     // a second, quiet accent beside the company's own
    Paused,   // present but stepped away
    Plain,    // a record that names no colour of its own
};

}  // namespace zelmo
