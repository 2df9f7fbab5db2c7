#include "server/relay/TqSend_Allowance.h"

#include <algorithm>
#include <utility>

void TqSend_Allowance::Refill(const TqRelay_Limit& limit, double now_seconds)
{
    const double elapsed = started_ ? std::max(0.0, now_seconds - last_) : 1.0;
    started_ = true;
    last_ = now_seconds;
    messages_ = std::min(limit.Messages_Per_Second, messages_ + elapsed * limit.Messages_Per_Second);
    bytes_ = std::min(limit.Bytes_Per_Second, bytes_ + elapsed * limit.Bytes_Per_Second);
    // The excess drains at half the pace it can grow: a sender at twice its allowance is still
    // flooding, one that pauses after a burst is not.
    excess_ = std::max(0.0, excess_ - elapsed / 2);
}

TqSend_Verdict TqSend_Allowance::Admit(const TqRelay_Limit& limit, size_t bytes, double now_seconds)
{
    Refill(limit, now_seconds);
    if (bytes <= limit.Max_Message_Bytes && messages_ >= 1 && bytes_ >= double(bytes)) {
        messages_ -= 1;
        bytes_ -= double(bytes);
        return TqSend_Verdict::Pass;
    }
    ++dropped_;
    excess_ += std::max(1 / limit.Messages_Per_Second, double(bytes) / limit.Bytes_Per_Second);
    return excess_ > Flood_Seconds ? TqSend_Verdict::Flood : TqSend_Verdict::Drop;
}

size_t TqSend_Allowance::Take_Dropped()
{
    return std::exchange(dropped_, 0);
}
