#pragma once
// The in-memory index of one table column. Values are grouped in clusters so that a lookup scans one
// bucket only: texts by their first StepSize characters, numbers by StepSize-wide ranges.

#include "data/TqDataType.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TqIndex_Number_Entry {
    Extended Data = 0;
    int32_t TblRowPtr = 0;
};

struct TqIndex_Text_Entry {
    std::u16string Data;
    int32_t TblRowPtr = 0;
};

struct TqIndex_Node_Cluster {
    int32_t RowCount = 0;
    int32_t MemoryCount = 0;
    TqDataType DataType = qe_Integer;
    bool CaseSensitive = false;
    int64_t StepFrom = 0;
    std::u16string Prefix;
    std::vector<TqIndex_Number_Entry> Dvalues;
    std::vector<TqIndex_Text_Entry> Svalues;

    bool Holds_Row(int32_t row) const;
};

class TqIndex_Node {
public:
    // A step of 0 or less becomes 1.
    TqIndex_Node(int32_t column, TqDataType data_type, int64_t step_size, bool case_sensitive);
    TqIndex_Node(const TqIndex_Node&) = delete;
    TqIndex_Node& operator=(const TqIndex_Node&) = delete;

    int32_t Column() const { return column_; }
    bool StringType() const { return string_type_; }
    bool CaseSensitive() const { return case_sensitive_; }
    int64_t StepSize() const { return step_size_; }
    int32_t Clusters_Count() const { return int32_t(clusters_.size()); }
    const TqIndex_Node_Cluster& Cluster(int32_t index) const { return clusters_[size_t(index)]; }

    // The busy token, taken while a value is added or looked up.
    std::atomic<bool> Busy_Token{false};

    void Clear();
    // Appends (value, row) to the cluster of its key; with dup_test nothing is added when that
    // cluster already holds an entry for the row. A text goes only into a text index and a number
    // only into a numeric one. The caller holds the busy token.
    void Add_Text(std::u16string_view value, int32_t row, bool dup_test);
    void Add_Number(Extended value, int32_t row, bool dup_test);
    // The row of the first entry equal to text (exactly, or ASCII letters without case), or -1.
    int32_t Find_Text(std::u16string_view text) const;

private:
    std::u16string Text_Key(std::u16string_view value) const;
    int64_t Number_Key(Extended value) const;
    // The cluster whose key (Prefix or StepFrom) equals key, trying the last one used first; a new
    // cluster when none has it.
    template <class Key>
    TqIndex_Node_Cluster& Cluster_Of(Key TqIndex_Node_Cluster::*key_member, const Key& key);
    TqIndex_Node_Cluster& New_Cluster();

    int32_t column_;
    TqDataType data_type_;
    bool string_type_;
    int64_t step_size_;
    bool case_sensitive_;
    int32_t memory_count_ = 0;
    int32_t add_to_cluster_ = -1;
    std::vector<TqIndex_Node_Cluster> clusters_;
};
