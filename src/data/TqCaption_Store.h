#pragma once
// The caption translation store: 37 x 37 buckets chosen by a text's first two characters, each a
// list of translations in the order they were added.

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Trt_Caption_Translation {
    std::u16string Original_Text;
    std::u16string English, Hebrew, Russian, Arabic, Spanish, Chinese, French, Hindi;
    int32_t Last_Used_Date = 0;
    bool Override_Flag = false;

    // Hebrew to Hindi for their languages; English for English and every other value.
    const std::u16string& Caption(TqTranslation_Language lang) const;
};

class TqCaption_Store {
public:
    static constexpr int Side = 37;
    static constexpr size_t Longest_Key = 140;

    // 0 for any character but "0".."9" (1..10) and ASCII letters (11..36, without case).
    static int Bucket_Index(char16_t c);

    // Appends an entry to the bucket of its original text (a text under two characters is not kept).
    bool Add(Trt_Caption_Translation entry);
    // The first entry whose original equals text (ASCII letters without case); when none does and
    // the text is longer than 140 characters, the first entry equal to its first 140 characters.
    const Trt_Caption_Translation* Find(std::u16string_view text) const;
    void Clear();
    size_t Count() const;

private:
    // The bucket slot of a text, or -1 for a text under two characters.
    static int Slot_Of(std::u16string_view text);
    const Trt_Caption_Translation* Scan(const std::vector<Trt_Caption_Translation>& bucket,
                                        std::u16string_view text) const;

    std::array<std::vector<Trt_Caption_Translation>, Side * Side> buckets_;
};
