#pragma once
// What one login may send through the relay: a message rate and a byte rate, each a bucket that
// holds one second's worth and refills as time passes, and a largest message. A message beyond the
// allowance is dropped; a sender whose dropped excess keeps growing faster than it drains is
// flooding, and its connection is closed. Time is given by the caller (seconds of a steady clock),
// so the allowance itself holds no clock. Used on the network thread only.

#include <cstddef>

struct TqRelay_Limit {
    double Messages_Per_Second = 0;
    double Bytes_Per_Second = 0;
    size_t Max_Message_Bytes = 0;
};

// The limits without a setting: a session's screen frames pass at 16 MB and 2,500 chunks a second
// with room to spare; a customer's hellos, commands and clipboard texts need far less.
inline constexpr TqRelay_Limit Default_Session_Limit{5000, 32 << 20, 16385};
inline constexpr TqRelay_Limit Default_Customer_Limit{50, 256 << 10, 16385};

enum class TqSend_Verdict : unsigned char { Pass, Drop, Flood };

class TqSend_Allowance {
public:
    // The dropped excess, in seconds of the allowance, at which a sender counts as flooding.
    static constexpr double Flood_Seconds = 5;

    TqSend_Verdict Admit(const TqRelay_Limit& limit, size_t bytes, double now_seconds);
    // Messages dropped since the last call.
    size_t Take_Dropped();

private:
    void Refill(const TqRelay_Limit& limit, double now_seconds);

    bool started_ = false;
    double last_ = 0;
    double messages_ = 0;
    double bytes_ = 0;
    double excess_ = 0;
    size_t dropped_ = 0;
};
