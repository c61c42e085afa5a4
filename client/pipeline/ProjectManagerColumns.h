#pragma once

#include <QList>

#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzColumnRows.h"

// The columns of the project windows' grids; captions that follow the kind
// carry its text suffix ("_Chance"...).
QList<KzColumnRow> kzProjectListColumns(TManagerType kind);
QList<KzColumnRow> kzProjectContactColumns(TManagerType kind);
QList<KzColumnRow> kzProjectMemberColumns(TManagerType kind);
QList<KzColumnRow> kzProjectActiveColumns();
QList<KzColumnRow> kzProjectTaskColumns(TManagerType kind);
QList<KzColumnRow> kzProjectForecastColumns();
QList<KzColumnRow> kzProjectExpenseColumns();
// The competitors' captions are the opportunity's in every kind.
QList<KzColumnRow> kzProjectCompetitorColumns();
QList<KzColumnRow> kzProjectDocumentColumns();
