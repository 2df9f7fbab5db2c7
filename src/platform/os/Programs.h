#pragma once
// Starting programs and documents; a program that cannot be started gives false.
//
// Windows: the shell starts the file with the verb (ShellExecuteExW), hidden or shown normally.
// Linux: every program is started detached, in a session of its own, and is never left as a zombie of
// this process. The verb "open" runs an executable file itself (a name without a folder is looked for
// in $PATH) and hands anything else (documents, folders, web addresses) to the desktop's opener,
// xdg-open. The verb "edit" opens the file in the application the desktop names for its type
// (xdg-mime), else with xdg-open. The hidden flag is only logged: programs choose their windows.

#include <string>
#include <string_view>

// Opens a file, folder or web address with the desktop's default program; parameters go to an
// executable file. True when it was started.
bool Open_Document(std::u16string_view file, std::u16string_view parameters = {});
// Starts file (joined to folder unless it holds a folder delimiter; an empty folder is the program's),
// with log set writes what it starts to the log, and with wait_seconds above 0 waits (processing
// messages) up to wait_seconds x 3 steps of 330 ms while the program is still running (Windows: the
// process the shell started; Linux: a process of the file's program).
bool ExecAppl(std::u16string_view folder, std::u16string_view file, std::u16string_view parameters, bool log,
              bool hidden, bool edit, int wait_seconds);
// Splits a command into program and parameters (a program in double quotes, else up to the first
// space) and starts it with the verb in folder (empty: the program's folder). False for a command of
// four characters or less, an empty verb, an unclosed quote, or a start that failed.
bool Run_Command_Line(std::u16string_view command, std::u16string_view folder, std::u16string_view verb);
// Opens the chat web page that sends text to the phone number (in international form).
void Open_WhatsApp_Chat(std::u16string_view phone, std::u16string_view text);

// The international form of a phone number for the chat page: its digits and "*", one leading "0"
// dropped, and the default dialling prefix put in front of a short number unless it began with "+" or
// holds "*".
std::u16string WhatsApp_Number(std::u16string_view phone);
