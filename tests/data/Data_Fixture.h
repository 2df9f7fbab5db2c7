#pragma once
// A test's own application schema (the application's tables plus a table with one column of every
// kind), with the log sent to a temporary file, message boxes recorded and settings restored.

#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqTable.h"
#include "support/Capture_Message_Boxes.h"
#include "support/Log_Capture.h"
#include "support/Settings_Guard.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline constexpr std::u16string_view Kinds_Table = u"Kinds";

class Data_Test : public ::testing::Test {
protected:
    Data_Test()
    {
        Define_App_Schema(*scm);
        TqScmTable& kinds = *scm->Tables.Add();
        kinds.Set_Name(Kinds_Table);
        const std::pair<std::u16string_view, TqDataType> columns[] = {
            {u"S", qe_String}, {u"Ser", qe_Serial}, {u"Nm", qe_Name},  {u"Ph", qe_Phone},
            {u"I", qe_Integer}, {u"R", qe_Real},    {u"M", qe_Money},  {u"B", qe_Bool},
            {u"D", qe_Date},   {u"H", qe_Hour},     {u"F", qe_FixDT},  {u"St", qe_Status},
            {u"Mo", qe_Month}, {u"W", qe_Week}};
        for (const auto& [name, kind] : columns) {
            TqScmField& field = *kinds.Fields.Add();
            field.Name = name;
            field.Kind = kind;
            field.Set_TextLength(20);
        }
        kinds.FindField(u"St")->Set_ValuesList(u"Zero\r\nOne\r\nTwo");
    }

    // The field of the Kinds table, for changing its mask or limits in a test.
    TqScmField& Kind_Field(std::u16string_view name) { return *scm->FindField(Kinds_Table, name); }

    std::unique_ptr<TqTable> Kinds() { return Create_Table(Kinds_Table); }
    std::unique_ptr<TqTable> Updates() { return Create_Table(App_Updates_Table); }

    std::string Log() const { return log.Bytes(); }
    bool Logged(const std::u16string& text) const { return log.Holds(Wide_To_Utf8(text)); }

    Settings_Guard settings;
    Log_Capture log;
    Capture_Message_Boxes boxes;
    std::unique_ptr<TqScm> scm = std::make_unique<TqScm>();
};
