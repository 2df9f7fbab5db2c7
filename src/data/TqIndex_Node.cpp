/*
 * Builds the clusters of a column index. Each value is turned into a key: a text into its first
 * StepSize characters, a number into the start of its StepSize-wide range. The value is then
 * appended to the one cluster with that key, and a cluster is created when none has it. The
 * cluster last used is remembered, so runs of values with the same key skip the scan. Find_Text
 * rebuilds the same key to reach the single cluster it has to search.
 */
#include "data/TqIndex_Node.h"

#include "platform/Text.h"

#include <cmath>

namespace {

// Entries grow by 100 while below 1000, then by 500.
template <class Entry>
void Grow_Entries(TqIndex_Node_Cluster& cluster, std::vector<Entry>& entries)
{
    // MemoryCount tracks the reserved room. It starts at 0, so the first entry reserves 100, and
    // then 200, ... 1000, 1500, 2000 follow as RowCount reaches each mark.
    if (cluster.RowCount < cluster.MemoryCount)
        return;
    cluster.MemoryCount += cluster.MemoryCount < 1000 ? 100 : 500;
    entries.reserve(size_t(cluster.MemoryCount));
}

}  // namespace

bool TqIndex_Node_Cluster::Holds_Row(int32_t row) const
{
    // A cluster holds entries of one kind only, so at most one of these loops finds anything. The
    // search is linear in the cluster's size.
    for (const auto& entry : Svalues)
        if (entry.TblRowPtr == row)
            return true;
    for (const auto& entry : Dvalues)
        if (entry.TblRowPtr == row)
            return true;
    return false;
}

// Forcing the step to at least 1 keeps Number_Key from dividing by zero and Text_Key from making
// empty prefixes.
TqIndex_Node::TqIndex_Node(int32_t column, TqDataType data_type, int64_t step_size, bool case_sensitive)
    : column_(column),
      data_type_(data_type),
      string_type_(IS_String_Kind(data_type)),
      step_size_(step_size > 0 ? step_size : 1),
      case_sensitive_(case_sensitive)
{
}

void TqIndex_Node::Clear()
{
    clusters_.clear();
    // Resetting memory_count_ lets New_Cluster reserve in steps of 100 again.
    memory_count_ = 0;
    // The cached index would point past the emptied vector, so it is cleared too.
    add_to_cluster_ = -1;
}

std::u16string TqIndex_Node::Text_Key(std::u16string_view value) const
{
    // Example: with step 3, "Hello" keys as "Hel", passed through Lower_Text when the index
    // ignores case. A text shorter than the step is used whole.
    std::u16string_view prefix = value.substr(0, size_t(std::min<int64_t>(step_size_, int64_t(value.size()))));
    return case_sensitive_ ? std::u16string(prefix) : Lower_Text(prefix);
}

int64_t TqIndex_Node::Number_Key(Extended value) const
{
    // Truncation rounds toward zero. With step 10, 37.5 keys as 30 and -37.5 as -30, so the
    // cluster of 0 covers -9.99 through 9.99.
    const Extended bucket = std::trunc(value / Extended(step_size_));
    constexpr Extended limit = 9.0e18L;
    // A quotient too large for int64_t, or NaN, fails this test and falls to key 0, which keeps
    // the conversion below defined.
    if (!(bucket > -limit && bucket < limit))
        return 0;
    return int64_t(bucket) * step_size_;
}

TqIndex_Node_Cluster& TqIndex_Node::New_Cluster()
{
    // Capacity grows in steps of 100 clusters rather than by the vector's own growth.
    if (Clusters_Count() >= memory_count_) {
        memory_count_ += 100;
        clusters_.reserve(size_t(memory_count_));
    }
    TqIndex_Node_Cluster& cluster = clusters_.emplace_back();
    cluster.DataType = data_type_;
    cluster.CaseSensitive = case_sensitive_;
    // A new cluster becomes the cached one, since the caller adds to it at once.
    add_to_cluster_ = Clusters_Count() - 1;
    return cluster;
}

template <class Key>
TqIndex_Node_Cluster& TqIndex_Node::Cluster_Of(Key TqIndex_Node_Cluster::*key_member, const Key& key)
{
    // The pointer to member lets one routine match Prefix for text clusters and StepFrom for
    // numeric ones.
    if (add_to_cluster_ >= 0 && clusters_[size_t(add_to_cluster_)].*key_member == key)
        return clusters_[size_t(add_to_cluster_)];
    for (int32_t i = 0; i < Clusters_Count(); ++i)
        if (clusters_[size_t(i)].*key_member == key) {
            add_to_cluster_ = i;
            return clusters_[size_t(i)];
        }
    // New clusters are made only here, after the scan found no match, so each key names at most
    // one cluster.
    TqIndex_Node_Cluster& cluster = New_Cluster();
    cluster.*key_member = key;
    return cluster;
}

void TqIndex_Node::Add_Text(std::u16string_view value, int32_t row, bool dup_test)
{
    if (!string_type_)
        return;
    TqIndex_Node_Cluster& cluster = Cluster_Of(&TqIndex_Node_Cluster::Prefix, Text_Key(value));
    // The duplicate test scans the whole cluster, so it costs time linear in the cluster's size.
    if (dup_test && cluster.Holds_Row(row))
        return;
    Grow_Entries(cluster, cluster.Svalues);
    cluster.Svalues.push_back({std::u16string(value), row});
    // RowCount follows the entries pushed, and Grow_Entries compares against it.
    ++cluster.RowCount;
}

void TqIndex_Node::Add_Number(Extended value, int32_t row, bool dup_test)
{
    if (string_type_)
        return;
    TqIndex_Node_Cluster& cluster = Cluster_Of(&TqIndex_Node_Cluster::StepFrom, Number_Key(value));
    if (dup_test && cluster.Holds_Row(row))
        return;
    Grow_Entries(cluster, cluster.Dvalues);
    cluster.Dvalues.push_back({value, row});
    ++cluster.RowCount;
}

int32_t TqIndex_Node::Find_Text(std::u16string_view text) const
{
    if (!string_type_)
        return -1;
    const std::u16string key = Text_Key(text);
    for (const TqIndex_Node_Cluster& cluster : clusters_) {
        // A key belongs to a single cluster, so the first cluster whose Prefix matches is the only
        // one searched. When no entry in it is equal, the answer is -1 without looking further.
        if (cluster.Prefix != key)
            continue;
        for (const auto& entry : cluster.Svalues)
            if (case_sensitive_ ? entry.Data == text : Same_Text(entry.Data, text))
                return entry.TblRowPtr;
        return -1;
    }
    return -1;
}
