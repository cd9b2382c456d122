/*
 * Qt keeps override cursors on a stack, so BusyCursor objects may be nested; FehlerBeim turns an
 * exception into the text to report.
 */
#include "gui/operation_qt.h"

#include <QApplication>

#include <exception>
#include <new>

#include "genotype_data/memory_budget.h"
#include "genotype_data/errors.h"
#include "gui/text_table_model.h"

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

std::optional<QString> FehlerBeim(const std::function<void()>& operation, const char* was) {
    // bad_alloc derives from std::exception, so its handler has to come first.
    try {
        operation();
    } catch (const std::bad_alloc&) {
        return DecodeText(dv::ZuWenigSpeicher(was));
    } catch (const std::exception& e) {  // dv::Fehler among them: the exact message and its place
        return DecodeText(dv::Meldung(e));
    }
    return std::nullopt;
}
