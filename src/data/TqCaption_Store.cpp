/*
 * Stores caption translations in buckets keyed by the first two characters of the original text.
 * Digits and ASCII letters, with case folded, each get their own index, and every other character
 * shares index 0. Find scans only the bucket of its text with Same_Text, retrying a long text cut
 * to Longest_Key.
 */
#include "data/TqCaption_Store.h"

#include "platform/Text.h"

const std::u16string& Trt_Caption_Translation::Caption(TqTranslation_Language lang) const
{
    switch (lang) {
    case qe_Hebrew: return Hebrew;
    case qe_Russian: return Russian;
    case qe_Arabic: return Arabic;
    case qe_Spanish: return Spanish;
    case qe_Chinese: return Chinese;
    case qe_French: return French;
    case qe_Hindi: return Hindi;
    // English and every language without its own member fall back to the English caption.
    default: return English;
    }
}

int TqCaption_Store::Bucket_Index(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return 1 + (c - u'0');
    if (c >= u'A' && c <= u'Z')
        return 11 + (c - u'A');
    if (c >= u'a' && c <= u'z')
        return 11 + (c - u'a');
    // Case folds here: 'a' and 'A' both give 11.
    return 0;
}

int TqCaption_Store::Slot_Of(std::u16string_view text)
{
    // With fewer than two characters there is no slot, so Add refuses the entry and Find finds
    // nothing.
    if (text.size() < 2)
        return -1;
    // For "A1", this is 11 * Side + 2.
    return Bucket_Index(text[0]) * Side + Bucket_Index(text[1]);
}

bool TqCaption_Store::Add(Trt_Caption_Translation entry)
{
    const int slot = Slot_Of(entry.Original_Text);
    if (slot < 0)
        return false;
    buckets_[size_t(slot)].push_back(std::move(entry));
    return true;
}

const Trt_Caption_Translation* TqCaption_Store::Scan(const std::vector<Trt_Caption_Translation>& bucket,
                                                     std::u16string_view text) const
{
    for (const auto& entry : bucket)
        if (Same_Text(entry.Original_Text, text))
            return &entry;
    return nullptr;
}

const Trt_Caption_Translation* TqCaption_Store::Find(std::u16string_view text) const
{
    const int slot = Slot_Of(text);
    if (slot < 0)
        return nullptr;
    const auto& bucket = buckets_[size_t(slot)];
    if (const auto* found = Scan(bucket, text))
        return found;
    // A text longer than Longest_Key can still match an entry stored under its first Longest_Key
    // characters.
    if (text.size() > Longest_Key)
        return Scan(bucket, text.substr(0, Longest_Key));
    return nullptr;
}

void TqCaption_Store::Clear()
{
    for (auto& bucket : buckets_)
        bucket.clear();
}

size_t TqCaption_Store::Count() const
{
    // Sums over all buckets, since no running total is kept.
    size_t count = 0;
    for (const auto& bucket : buckets_)
        count += bucket.size();
    return count;
}
