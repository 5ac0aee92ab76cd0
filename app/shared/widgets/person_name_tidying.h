#pragma once

namespace zelmo {

class TextField;

// A field holding a person's name shows it tidied (PersonName::tidy) once the user leaves it, so the
// form shows the name as it will be stored.
class PersonNameTidying {
public:
    PersonNameTidying() = delete;

    static void attach(TextField* field);
};

}  // namespace zelmo
