#pragma once
// Job 3 of the amplifier window: the chain read. Wakes the chain, makes every amplifier
// drop its address, gives out the addresses 1, 2, ... and identifies each amplifier
// with its channels and sensitivities, filling amplifierState() and the model's tree.

namespace amplifier {

class PeloxModel;

class ChainConfigRead {
public:
    explicit ChainConfigRead(PeloxModel& model) : m_(model) {}
    ChainConfigRead(const ChainConfigRead&) = delete;
    ChainConfigRead& operator=(const ChainConfigRead&) = delete;

    // The whole read; ends by selecting the first amplifier when none is selected.
    void ReadPeloxConfig();
    // Wakes an amplifier that does not answer "s_b?": a burst of "@", then a pause.
    void AutoTurnOn();
    // How the identification of one amplifier ended.
    enum class Conf {
        Read,          // stored, with its root node when asked for
        NotResponding, // no answer ("Pelox not responding" shown); the read goes on
        BadReply,      // an answer not of the expected form (its message shown)
        LineFailed,    // the port failed (the transport said so)
    };
    // Identifies amplifier n ("Iden?", "conf?") and reads its channels. Nothing is stored
    // and no node added unless the answers have the expected form: the identification
    // from "PELOX" & nn with the serial of the configuration, a known type, every item of
    // the channel count and no more.
    Conf readConf(int n, bool addToTree);
    // readConf(n, addToTree) == Conf::Read.
    bool GetConfRec(int n, bool addToTree) { return readConf(n, addToTree) == Conf::Read; }

private:
    PeloxModel& m_;
};

} // namespace amplifier
