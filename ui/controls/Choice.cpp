/*
 * Builds a choice from its texts, moving them into place.
 */
#include "ui/controls/Choice.h"

#include <utility>

CChoice::CChoice(std::wstring displayText, std::wstring valueText, bool empty)
    : m_displayText(std::move(displayText)), m_valueText(std::move(valueText)), m_empty(empty)
{
}
