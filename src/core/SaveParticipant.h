#pragma once
// A component whose saved values differ from its live ones for a moment: around every save
// of its SaveDataComponent it puts the values to be saved in place (BeginSave) and its own
// back (EndSave). The economy uses it to save money that a counter is still counting in.
class SaveParticipant {
public:
    virtual ~SaveParticipant() = default;
    virtual void BeginSave() = 0;
    virtual void EndSave() = 0;
};
